// The sidebar's entries, in order. Their labels are fixed English texts.
import type { ComponentType } from "react";
import { MANAGE_MODELS_PATH, TRAIN_AI_PATH } from "../shared/route-paths.ts";
import { ModelsIcon, TrainIcon } from "./menu-icons.tsx";

export interface MenuEntry {
  id: string;
  icon: ComponentType;
  label: string;
  path: string;
}

export const menuItems: MenuEntry[] = [
  { id: "tab-menu-train-ai", icon: TrainIcon, label: "Train AI", path: TRAIN_AI_PATH },
  { id: "tab-menu-manage-models", icon: ModelsIcon, label: "Models", path: MANAGE_MODELS_PATH },
];
