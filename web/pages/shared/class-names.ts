// An element's class attribute from its classes, the absent ones left out.

export function classNames(...names: (string | undefined)[]): string {
  return names.filter(Boolean).join(" ");
}
