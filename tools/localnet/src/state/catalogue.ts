// The model catalogue the backend answers; replaceable through the control API.
import { isRecord, type Json } from "../shape.ts";

export const DEFAULT_MODEL_ID = "OBJECT_DETECTION_Yvm5HpozEH";

export function defaultModelImage(registry: string): string {
  return `${registry}/kelu-test/object-detection:v1`;
}

/** The catalogue at start: the default model, its image in the local test registry. */
export function defaultCatalogue(registry: string): Json[] {
  return [
    {
      id: DEFAULT_MODEL_ID,
      name: "Object Detection",
      dockerName: defaultModelImage(registry),
      type: "OBJECT_DETECTION",
      description: "Finds and labels objects in pictures.",
      topics: "new",
      icon: "",
      updatedAt: "2025-01-01T00:00:00.000Z",
      totalDownload: 0,
      estimate: { secondPerJob: { from: 5, to: 30 }, keluPerJob: { from: 0.5, to: 2 } },
      config: { cpu: { model: "any" }, ram: { total: 512 }, disk: { total: 100 }, gpu: { vram: { total: 0 } } },
    },
  ];
}

export class Catalogue {
  constructor(private items: Json[]) {}

  list(): Json[] {
    return this.items;
  }

  replace(items: Json[]): void {
    this.items = items;
  }

  /** The model whose image is `image`, if the catalogue has one. */
  modelOfImage(image: string): { type: string; name: string } | undefined {
    for (const item of this.items) {
      if (isRecord(item) && item.dockerName === image && typeof item.type === "string") {
        return { type: item.type, name: typeof item.name === "string" ? item.name : item.type };
      }
    }
    return undefined;
  }
}
