// Build-time settings of the update check, given to Vite by the CMake build.
interface ImportMetaEnv {
  /** Address of the update feed; empty or unset means the maker's default server. */
  readonly VITE_UPDATE_FEED_URL?: string;
}
