// Result files uploaded by nodes, kept in memory and served back at the address the upload answered.
import { randomHex } from "../ids.ts";

export interface StoredFile {
  id: string;
  name: string;
  type: string;
  bytes: Buffer;
}

const FILES_PATH = "/files/";

export class Uploads {
  private readonly files = new Map<string, StoredFile>();

  store(name: string, type: string, bytes: Buffer): StoredFile {
    const file = { id: randomHex(16), name, type, bytes };
    this.files.set(file.id, file);
    return file;
  }

  /** The path under which `file` is served. */
  static pathOf(file: StoredFile): string {
    return `${FILES_PATH}${file.id}/${encodeURIComponent(file.name)}`;
  }

  /** The file served at `path`, if any. */
  atPath(path: string): StoredFile | undefined {
    if (!path.startsWith(FILES_PATH)) return undefined;
    const [id] = path.slice(FILES_PATH.length).split("/");
    return id === undefined ? undefined : this.files.get(id);
  }

  summary(): { id: string; name: string; type: string; size: number }[] {
    return [...this.files.values()].map(({ id, name, type, bytes }) => ({ id, name, type, size: bytes.length }));
  }
}
