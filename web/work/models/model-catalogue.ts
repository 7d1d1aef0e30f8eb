// The network's model catalogue, asked from the AI backend whole, in the backend's order.
import { postForData } from "../../core/http/start-up-calls.ts";
import type { CatalogueItem } from "./model-record.ts";

export const CATALOGUE_PATH = "/api/v5/prompt-app/config-models";

export type PostForData = <T>(path: string, body: Record<string, unknown>) => Promise<T>;

/** The catalogue's items; rejects when the answer has no list of items each with a text `dockerName`. */
export async function fetchModelCatalogue(post: PostForData = postForData): Promise<CatalogueItem[]> {
  return catalogueItems(await post<unknown>(CATALOGUE_PATH, {}));
}

export function catalogueItems(data: unknown): CatalogueItem[] {
  const items: unknown = typeof data === "object" && data !== null ? (data as { items?: unknown }).items : undefined;
  if (!Array.isArray(items)) throw new Error("The model catalogue has no list of items");
  for (const item of items) {
    if (
      typeof item !== "object" ||
      item === null ||
      typeof (item as { dockerName?: unknown }).dockerName !== "string"
    ) {
      throw new Error("A model of the catalogue has no image reference");
    }
  }
  return items as CatalogueItem[];
}
