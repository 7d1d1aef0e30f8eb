// How an image reference splits into repository and tag. The same rule as the native clean-up
// after a pull: the tag follows the last ":" after the last "/" (so a registry port stays in the
// repository), a "@digest" is dropped, and a reference without a tag has the tag "latest".

export interface ImageReference {
  repository: string;
  tag: string;
}

export function parseImageReference(reference: string): ImageReference {
  const digest = reference.indexOf("@");
  const name = digest === -1 ? reference : reference.slice(0, digest);
  const colon = name.lastIndexOf(":");
  if (colon > name.lastIndexOf("/")) return { repository: name.slice(0, colon), tag: name.slice(colon + 1) };
  return { repository: name, tag: "latest" };
}

/** Whether two references name the same repository and tag. */
export function isSameImage(a: string, b: string): boolean {
  const left = parseImageReference(a);
  const right = parseImageReference(b);
  return left.repository === right.repository && left.tag === right.tag;
}

export function repositoryOf(reference: string): string {
  return parseImageReference(reference).repository;
}
