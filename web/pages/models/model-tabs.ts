// The models page's tabs over the store's partition of the model list, and its search.
import type { FilteredModels } from "../../work/models/model-list.ts";
import type { ModelRecord } from "../../work/models/model-record.ts";

export type ModelTab = "all" | "installed" | "out_of_date" | "discontinued";

export interface ModelTabView {
  id: ModelTab;
  labelKey: string;
  count: number;
}

const TABS: { id: ModelTab; labelKey: string; list: keyof FilteredModels; alwaysShown: boolean }[] = [
  { id: "all", labelKey: "model.label.all_models", list: "notInstalledModels", alwaysShown: true },
  { id: "installed", labelKey: "model.label.models_installed", list: "installedModels", alwaysShown: true },
  { id: "out_of_date", labelKey: "model.label.out_of_date", list: "outOfDateModels", alwaysShown: false },
  { id: "discontinued", labelKey: "model.label.discontinued", list: "discontinuedModels", alwaysShown: false },
];

/** The tabs shown, with their counts: the last two only while they hold a model. */
export function visibleTabs(filtered: FilteredModels): ModelTabView[] {
  return TABS.filter((tab) => tab.alwaysShown || filtered[tab.list].length > 0).map((tab) => ({
    id: tab.id,
    labelKey: tab.labelKey,
    count: filtered[tab.list].length,
  }));
}

/** The list of a tab: "All models" holds only the models that are not installed. */
export function modelsOfTab(filtered: FilteredModels, tab: ModelTab): ModelRecord[] {
  return filtered[TABS.find((entry) => entry.id === tab)!.list];
}

/** The tab to show once the lists have changed: an emptied tab of its own gives way. */
export function followTab(active: ModelTab, filtered: FilteredModels): ModelTab {
  if (active === "discontinued" && filtered.discontinuedModels.length === 0) return "all";
  if (active === "out_of_date" && filtered.outOfDateModels.length === 0) return "installed";
  return active;
}

/** The models whose name, image, local tags, description or type hold the text, case ignored. */
export function searchModels(models: readonly ModelRecord[], text: string): ModelRecord[] {
  if (text === "") return [...models];
  const needle = text.toLowerCase();
  const holds = (value: unknown) => typeof value === "string" && value.toLowerCase().includes(needle);
  return models.filter((model) => {
    const tags: unknown = model.localImage?.RepoTags;
    return (
      holds(model.name) ||
      holds(model.dockerName) ||
      (Array.isArray(tags) && tags.some(holds)) ||
      holds(model.description) ||
      holds(model.type)
    );
  });
}
