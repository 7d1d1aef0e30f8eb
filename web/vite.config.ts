import react from "@vitejs/plugin-react";
import { defineConfig } from "vite";
import { pageBuildDefines, readPageBuildSettings } from "./build-settings.ts";

export default defineConfig({
  plugins: [react()],
  define: pageBuildDefines(readPageBuildSettings()),
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // Everything the page runs is in the bundle; nothing is fetched from elsewhere.
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    // One bundle, embedded in the executable; it is never fetched over a network.
    chunkSizeWarningLimit: 2048,
  },
});
