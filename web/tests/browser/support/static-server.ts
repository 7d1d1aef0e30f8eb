// Serves a built page on loopback the way the shell serves its assets: a path that names no file
// answers the page shell index.html.
import { readFile } from "node:fs/promises";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { extname, join, normalize } from "node:path";

const TYPES: Record<string, string> = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".png": "image/png",
  ".svg": "image/svg+xml",
};

export interface StaticServer {
  origin: string;
  close(): Promise<void>;
}

export async function serveFolder(folder: string, shell = "index.html"): Promise<StaticServer> {
  const server: Server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url ?? "/", "http://page").pathname)).replace(
      /^(\.\.[/\\])+/,
      "",
    );
    const file = join(folder, path);
    readFile(file)
      .then(
        (body) => ({ body, type: TYPES[extname(file)] ?? "application/octet-stream" }),
        async () => ({ body: await readFile(join(folder, shell)), type: "text/html" }),
      )
      .then(({ body, type }) => {
        res.writeHead(200, { "Content-Type": type });
        res.end(body);
      })
      .catch(() => {
        res.writeHead(500);
        res.end();
      });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
