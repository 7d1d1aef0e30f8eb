// The badge of a model's `topics`: a small label with a folded tail on its right.
import { useTranslation } from "react-i18next";
import { badgeOf, type BadgeKind } from "./model-badge.ts";

const BADGE_LABELS: Record<BadgeKind, string> = {
  new: "model.label.new",
  trending: "model.label.trending",
  popular: "model.label.popular",
  coming_soon: "model.label.coming_soon",
};

export interface ModelBadgeProps {
  badge: string | undefined;
  hideTail?: boolean;
}

export function ModelBadge({ badge, hideTail = false }: ModelBadgeProps) {
  const { t } = useTranslation();
  const kind = badgeOf(badge);
  if (kind === null) return null;
  const label = t(BADGE_LABELS[kind]);
  return (
    <span className={`model-badge model-badge--${kind}`} data-badge={kind}>
      <span className="model-badge__label">{kind === "trending" ? `🔥${label}` : label}</span>
      {hideTail ? null : <span className="model-badge__tail" aria-hidden="true" />}
    </span>
  );
}
