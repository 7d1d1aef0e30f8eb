// One reconciliation of the model list: the catalogue's items matched against the local images,
// with the local state of each model carried over from the list as it stands.
//
// A catalogue model is installed when an image holds its repository and tag, out of date when
// images of its repository are installed but none with its tag, and not installed otherwise.
// A model that left the catalogue stays, marked discontinued, while an image of its repository
// is installed; it is dropped when none is.
import type { ImageSummary } from "../../core/bridge/native-types.ts";
import { isSameImage, repositoryOf } from "./image-reference.ts";
import type { CatalogueItem, ModelRecord } from "./model-record.ts";

export function reconcileModels(
  stored: readonly ModelRecord[],
  catalogue: readonly CatalogueItem[],
  images: readonly ImageSummary[],
): ModelRecord[] {
  const catalogueIds = new Set(catalogue.map((item) => item.id));
  const discontinued = stored.flatMap((record) => {
    if (catalogueIds.has(record.id)) return [];
    const image = typeof record.dockerName === "string" ? imagesOf(images, record.dockerName)[0] : undefined;
    if (image === undefined) return [];
    return [{ ...record, localImage: image, isDiscontinued: true, isDownloading: false, downloadInfo: [] }];
  });
  const current = catalogue.map((item) =>
    catalogueRecord(
      item,
      stored.find((record) => record.id === item.id),
      images,
    ),
  );
  return [...discontinued, ...current];
}

function catalogueRecord(
  item: CatalogueItem,
  stored: ModelRecord | undefined,
  images: readonly ImageSummary[],
): ModelRecord {
  const repositoryImages = imagesOf(images, item.dockerName);
  const installed = repositoryImages.length > 0;
  const current = repositoryImages.find((image) => tagsOf(image).some((tag) => isSameImage(tag, item.dockerName)));
  const isOutOfDate = installed && current === undefined;
  const isDownloading = installed && !isOutOfDate ? false : (stored?.isDownloading ?? false);
  const { localImage: _fromCatalogue, ...fields } = item;
  const localImage = current ?? repositoryImages[0];
  return {
    ...fields,
    ...(localImage === undefined ? {} : { localImage }),
    prevDockerName: stored !== undefined && installed ? stored.dockerName : null,
    isDownloading,
    downloadInfo: isDownloading ? (stored?.downloadInfo ?? []) : [],
    isEnabled: stored?.isEnabled !== false,
    isOutOfDate,
    isDiscontinued: false,
  };
}

/** The images, in the engine's order, that carry a tag of the reference's repository. */
function imagesOf(images: readonly ImageSummary[], reference: string): ImageSummary[] {
  const repository = repositoryOf(reference);
  return images.filter((image) => tagsOf(image).some((tag) => repositoryOf(tag) === repository));
}

function tagsOf(image: ImageSummary): string[] {
  return Array.isArray(image.RepoTags) ? image.RepoTags.filter((tag) => typeof tag === "string") : [];
}
