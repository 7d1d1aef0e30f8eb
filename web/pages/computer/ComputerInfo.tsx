// The computer-information panel: operating system, processors, graphics adapters, memory and
// the free disk space at Docker's data location.
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { useGpusInfo, useSystemOverview } from "../../work/system/system-queries.ts";
import { ComputerInfoItem } from "./ComputerInfoItem.tsx";
import {
  freeDiskValue,
  gpuExtra,
  memoryFigures,
  paddedPercent,
  processorExtra,
  processorGroups,
  ramValue,
} from "./computer-figures.ts";
import "./computer.css";

export const OVERVIEW_POLL_MS = 2000;
export const GPU_POLL_MS = 1000;

export function ComputerInfo() {
  const { t } = useTranslation();
  const { data: overview } = useSystemOverview(OVERVIEW_POLL_MS);
  const { data: gpus } = useGpusInfo(GPU_POLL_MS);
  const groups = useMemo(() => processorGroups(overview?.cpu_info), [overview]);
  const memory = useMemo(() => memoryFigures(overview), [overview]);

  return (
    <section className="computer-info">
      <h2 className="computer-info__header">{t("computer.label.computer_information")}</h2>
      <div className="computer-info__lines">
        <ComputerInfoItem title={t("computer.label.operating_system")} value={overview?.system_name ?? ""} />
        {groups.map((group) => (
          <ComputerInfoItem
            key={`cpu-${group.name}`}
            title={t("computer.label.cpu")}
            value={group.name}
            extraInfo={processorExtra(group)}
          />
        ))}
        {(gpus ?? []).map((gpu) => (
          <ComputerInfoItem
            key={`gpu-${gpu.name}`}
            title={t("computer.label.gpu")}
            value={gpu.name}
            extraInfo={gpuExtra(gpu)}
          />
        ))}
        <ComputerInfoItem
          title={t("computer.label.ram")}
          value={ramValue(memory)}
          extraInfo={paddedPercent(memory.share)}
        />
        <ComputerInfoItem title={t("computer.label.free_disk_space")} value={freeDiskValue(memory)} />
      </div>
    </section>
  );
}
