// The program's version as the top CMakeLists.txt writes it in project(... VERSION x.y.z ...),
// the one place it is written: the native build makes version.hpp from it, and the stand-in
// network and the app tests read it here.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

const cmakeLists = fileURLToPath(new URL("../CMakeLists.txt", import.meta.url));

// The x.y.z of the first project() call of a CMake file's text; `where` names the file in the
// error.
export function projectVersion(text, where) {
  const found = /^\s*project\([^)]*?\bVERSION\s+(\d+\.\d+\.\d+)[\s)]/m.exec(text);
  if (!found) throw new Error(`${where}: no project(... VERSION x.y.z ...)`);
  return found[1];
}

export const appVersion = projectVersion(readFileSync(cmakeLists, "utf8"), cmakeLists);
