// The grid of model cards and the one detail panel they open.
import { useState } from "react";
import type { ModelRecord } from "../../work/models/model-record.ts";
import { ListModelItem } from "./ListModelItem.tsx";
import { SelectedModel } from "./SelectedModel.tsx";

export interface ListModelProps {
  data: ModelRecord[];
  isInstalled: boolean;
}

export function ListModel({ data, isInstalled }: ListModelProps) {
  const [selected, setSelected] = useState<ModelRecord | null>(null);
  const [isOpen, setIsOpen] = useState(false);
  const select = (model: ModelRecord) => {
    setSelected({ ...model });
    setIsOpen(true);
  };
  return (
    <>
      <div className="model-grid">
        {data.map((model) => (
          <ListModelItem key={model.id} model={model} isFilterInstalled={isInstalled} onSelect={select} />
        ))}
      </div>
      {selected === null ? null : <SelectedModel model={selected} isOpen={isOpen} setIsOpen={setIsOpen} />}
    </>
  );
}
