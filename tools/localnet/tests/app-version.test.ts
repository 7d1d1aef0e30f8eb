// The reader of the program's version (tools/version.mjs), which the update host offers as the
// running version.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { projectVersion } from "../../version.mjs";

describe("the program's version from the top CMakeLists.txt", () => {
  const cases: [text: string, version: string][] = [
    ["project(kelu_ai VERSION 0.2.1 LANGUAGES CXX)", "0.2.1"],
    ["cmake_minimum_required(VERSION 3.25)\nproject(kelu_ai\n  VERSION 12.0.345\n  LANGUAGES CXX)\n", "12.0.345"],
    ["# project(old VERSION 9.9.9)\nproject(kelu_ai VERSION 1.2.3)", "1.2.3"],
  ];
  for (const [text, version] of cases) {
    it(`reads ${version} from ${JSON.stringify(text)}`, () => {
      assert.equal(projectVersion(text, "CMakeLists.txt"), version);
    });
  }

  for (const text of ["project(kelu_ai LANGUAGES CXX)", "project(kelu_ai VERSION 0.2)", "set(VERSION 0.2.1)"]) {
    it(`fails on ${JSON.stringify(text)}`, () => {
      assert.throws(() => projectVersion(text, "CMakeLists.txt"), {
        message: "CMakeLists.txt: no project(... VERSION x.y.z ...)",
      });
    });
  }
});
