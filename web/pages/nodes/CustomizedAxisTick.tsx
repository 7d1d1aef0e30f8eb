// A date label of the chart: "Today" in the primary colour for today's day and month.
import { useTranslation } from "react-i18next";
import { isTodayLabel } from "./axis-date.ts";

export interface CustomizedAxisTickProps {
  x?: number;
  y?: number;
  payload?: { value: unknown };
}

export function CustomizedAxisTick({ x = 0, y = 0, payload }: CustomizedAxisTickProps) {
  const { t } = useTranslation();
  const label = String(payload?.value ?? "");
  const isToday = isTodayLabel(label, new Date());
  return (
    <g transform={`translate(${x},${y})`}>
      <text dx={12} dy={14} textAnchor="end" fontSize={11} fill={isToday ? "#009874" : "#FFFFFF8F"}>
        {isToday ? t("date.label.today") : label}
      </text>
    </g>
  );
}
