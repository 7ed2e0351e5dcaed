// Where a folded query occurs in folded text. Occurrences do not overlap ("aa" is in "aaaa"
// twice): each is marked in the page on its own, and the count matches what is marked.

/** How many times `needle` occurs in `haystack`, without overlaps. */
export function countOccurrences(haystack: string, needle: string): number {
  if (needle === "") return 0;
  let count = 0;
  for (
    let at = haystack.indexOf(needle);
    at !== -1;
    at = haystack.indexOf(needle, at + needle.length)
  )
    count += 1;
  return count;
}

/** Where `needle` occurs in `haystack`, without overlaps, first to last. */
export function occurrenceStarts(haystack: string, needle: string): number[] {
  const starts: number[] = [];
  if (needle === "") return starts;
  for (
    let at = haystack.indexOf(needle);
    at !== -1;
    at = haystack.indexOf(needle, at + needle.length)
  )
    starts.push(at);
  return starts;
}
