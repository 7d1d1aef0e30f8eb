// A model's stats line: the date of its last update, its downloads and, when asked, its badge.
import { useTranslation } from "react-i18next";
import type { ModelRecord } from "../../work/models/model-record.ts";
import { DownloadIcon } from "../shared/icons.tsx";
import { badgeOf } from "./model-badge.ts";
import { ModelBadge } from "./ModelBadge.tsx";

export interface ModelModelStatsProps {
  model: ModelRecord;
  showBadge?: boolean;
  size?: "small" | "large";
}

/** The date in the display language (numeric year, short month, numeric day); a text that is no date stays as it is. */
export function updatedDateText(updatedAt: unknown, language: string): string {
  if (typeof updatedAt !== "string") return "";
  const date = new Date(updatedAt);
  if (Number.isNaN(date.getTime())) return updatedAt;
  return date.toLocaleDateString(language, { year: "numeric", month: "short", day: "numeric" });
}

/** The count in the language's compact short notation: 1,234 reads 1.2K in English. */
export function downloadsText(totalDownload: unknown, language: string): string {
  const count = typeof totalDownload === "number" && Number.isFinite(totalDownload) ? totalDownload : 0;
  return new Intl.NumberFormat(language, { notation: "compact", compactDisplay: "short" }).format(count);
}

export function ModelModelStats({ model, showBadge = false, size = "small" }: ModelModelStatsProps) {
  const { t, i18n } = useTranslation();
  return (
    <div className={`model-stats model-stats--${size}`}>
      <span>{t("model.label.updated_at", { date: updatedDateText(model.updatedAt, i18n.language) })}</span>
      <span className="model-stats__dot" aria-hidden="true" />
      <span className="model-stats__downloads">
        <DownloadIcon />
        {downloadsText(model.totalDownload, i18n.language)}
      </span>
      {showBadge && badgeOf(model.topics) !== null ? (
        <>
          <span className="model-stats__dot" aria-hidden="true" />
          <ModelBadge badge={model.topics} hideTail />
        </>
      ) : null}
    </div>
  );
}
