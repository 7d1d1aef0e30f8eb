// The page's lint: the recommended rules of JavaScript, TypeScript, React and its hooks, and the
// layering of the page. `app/` (the composition root) may import everything; `pages/` imports
// `work/` and `core/`; `work/` imports `core/`; `core/` imports none of them. Only `core/bridge/`
// touches the shell's bridge global; everything else goes through its wrappers.
import js from "@eslint/js";
import react from "eslint-plugin-react";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

/** The import rule of a layer: none of `folders` may be imported from it. */
function importsNone(...folders) {
  return {
    "no-restricted-imports": [
      "error",
      {
        patterns: folders.map((folder) => ({
          regex: `(^|/)${folder}/`,
          message: `This layer sits below ${folder}/ and does not import it.`,
        })),
      },
    ],
  };
}

const bridgeGlobal = "The shell's bridge is reached only through core/bridge/ (invoke, listen, nativeCommands).";

export default tseslint.config(
  { ignores: ["dist/", "node_modules/"] },
  js.configs.recommended,
  tseslint.configs.recommended,
  react.configs.flat.recommended,
  react.configs.flat["jsx-runtime"],
  reactHooks.configs.flat.recommended,
  {
    settings: { react: { version: "detect" } },
    languageOptions: { parserOptions: { ecmaFeatures: { jsx: true } } },
    rules: {
      // A name that starts with "_" is unused on purpose (a left-out member, a parameter a fake ignores).
      "@typescript-eslint/no-unused-vars": [
        "error",
        { argsIgnorePattern: "^_", varsIgnorePattern: "^_", destructuredArrayIgnorePattern: "^_" },
      ],
    },
  },
  { files: ["core/**"], rules: importsNone("work", "pages", "app") },
  { files: ["work/**"], rules: importsNone("pages", "app") },
  { files: ["pages/**"], rules: importsNone("app") },
  {
    ignores: ["core/bridge/**", "tests/support/**", "tests/browser/support/**"],
    rules: {
      "no-restricted-globals": ["error", { name: "__KELU_IPC__", message: bridgeGlobal }],
      "no-restricted-syntax": [
        "error",
        { selector: "MemberExpression[property.name='__KELU_IPC__']", message: bridgeGlobal },
      ],
    },
  },
);
