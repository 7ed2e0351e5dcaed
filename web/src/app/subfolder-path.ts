/**
 * The path of the sub-folder `name` of `folder`, joined with the separator the folder's path
 * already uses ("\" for a path that holds backslashes and no "/"), and none added when the path
 * ends with one.
 */
export function subfolderPath(folder: string, name: string): string {
  const separator = folder.includes("\\") && !folder.includes("/") ? "\\" : "/";
  return /[/\\]$/.test(folder) ? folder + name : folder + separator + name;
}
