// Which installed model a job's image belongs to. A node runs only images of models it has
// installed and switched on for jobs.
import { isSameImage } from "../models/image-reference.ts";
import type { ModelRecord } from "../models/model-record.ts";

/** The installed, enabled, not discontinued model whose reference or local image's tags name `image`. */
export function runnableModel(models: readonly ModelRecord[], image: string): ModelRecord | undefined {
  return models.find(
    (model) =>
      model.localImage !== undefined &&
      model.isEnabled &&
      !model.isDiscontinued &&
      [model.dockerName, ...(model.localImage.RepoTags ?? [])].some((reference) => isSameImage(reference, image)),
  );
}

/** Whether the engine's text says that it has no image `image` (it may name it with ":latest" added). */
export function mentionsMissingImage(text: string, image: string): boolean {
  const marker = "No such image: ";
  for (let at = text.indexOf(marker); at !== -1; at = text.indexOf(marker, at + 1)) {
    const named = /^[^\s"',;)]+/.exec(text.slice(at + marker.length))?.[0];
    if (named !== undefined && isSameImage(named, image)) return true;
  }
  return false;
}
