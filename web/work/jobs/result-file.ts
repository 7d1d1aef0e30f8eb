// The name and type under which a job's result file is uploaded.

const FILE_TYPES: Record<string, string> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  webp: "image/webp",
  mp4: "video/mp4",
  mov: "video/quicktime",
  avi: "video/x-msvideo",
  mkv: "video/x-matroska",
  webm: "video/webm",
  m4a: "audio/mp4",
  txt: "text/plain",
  json: "application/json",
  csv: "text/csv",
  zip: "application/zip",
  tar: "application/x-tar",
  gz: "application/gzip",
  mp3: "audio/mpeg",
  wav: "audio/wav",
  m4v: "video/x-m4v",
  m4b: "audio/mp4",
  m4p: "audio/mp4",
  m4u: "video/vnd.mpegurl",
};

/** Exact and case-sensitive; "application/octet-stream" for anything else. */
export function mapExtensionToFileType(extension: string): string {
  return Object.hasOwn(FILE_TYPES, extension) ? FILE_TYPES[extension]! : "application/octet-stream";
}

export interface ResultFileName {
  name: string;
  extension: string;
  mimeType: string;
}

/**
 * "<jobId>-<base name>", the base name being what follows the path's last "/"; the extension is
 * what follows the base name's last "." (the whole base name without one). Undefined when the
 * base name is empty.
 */
export function resultFileName(jobId: string, outputPath: string): ResultFileName | undefined {
  const base = outputPath.slice(outputPath.lastIndexOf("/") + 1);
  if (base === "") return undefined;
  const extension = base.slice(base.lastIndexOf(".") + 1);
  return { name: `${jobId}-${base}`, extension, mimeType: mapExtensionToFileType(extension) };
}
