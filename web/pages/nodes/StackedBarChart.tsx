// The reward chart: one stacked bar per day, one series per shown type, and its legend.
import { Bar, BarChart, CartesianGrid, ResponsiveContainer, XAxis, YAxis } from "recharts";
import { formatNumberToShort } from "../shared/number-format.ts";
import { CustomizedAxisTick } from "./CustomizedAxisTick.tsx";
import type { RewardHistoryAnswer } from "./earning-records.ts";
import { shownSeries, type HistoryFilter } from "./history-filter.ts";

const zeroMargin = { top: 0, right: 0, bottom: 0, left: 0 };

export interface StackedBarChartProps {
  data: RewardHistoryAnswer | undefined;
  filter: HistoryFilter | undefined;
}

export function StackedBarChart({ data, filter }: StackedBarChartProps) {
  const series = shownSeries(data, filter);
  return (
    <div className="stacked-chart">
      <ResponsiveContainer width="100%" height={280}>
        {/* A new key builds the chart anew, so its bars grow in again. */}
        <BarChart key={filter?.key ?? ""} data={data?.chart ?? []} margin={zeroMargin} barCategoryGap={16}>
          <CartesianGrid vertical={false} stroke="#FFFFFF1A" />
          <XAxis dataKey="date" tickLine={false} tick={<CustomizedAxisTick />} fontSize={11} interval={0} />
          <YAxis
            tickFormatter={(value: number) => formatNumberToShort(value)}
            fontSize={11}
            tick={{ fill: "#FFFFFF8F" }}
          />
          {series.map((type) => (
            <Bar key={type.key} dataKey={type.key} stackId="reward" barSize={24} fill={type.color} />
          ))}
        </BarChart>
      </ResponsiveContainer>
      <ul className="stacked-chart__legend">
        {series.map((type) => (
          <li key={type.key}>
            <span className="stacked-chart__swatch" style={{ backgroundColor: type.color }} />
            {type.label}
          </li>
        ))}
      </ul>
    </div>
  );
}
