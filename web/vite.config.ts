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
    // Every file of the build is embedded in the executable; none is fetched over a network.
    chunkSizeWarningLimit: 2048,
    // One stylesheet, read before the first view, whichever part of the bundle a view is in.
    cssCodeSplit: false,
  },
});
