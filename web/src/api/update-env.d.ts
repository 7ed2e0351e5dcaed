// Build-time settings of the update check, given to Vite by the CMake build.
interface ImportMetaEnv {
  /** Address of the update feed, always set (see vite.config.ts). */
  readonly VITE_UPDATE_FEED_URL: string;
}
