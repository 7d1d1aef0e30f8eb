// The reward-history dialog: total, type filter, chart and table of rewards.
import { lazy, Suspense, useState } from "react";
import { useTranslation } from "react-i18next";
import { keluIcon } from "../../core/views/images.ts";
import { Loading } from "../../core/views/Loading.tsx";
import { DialogFrame } from "../shared/DialogFrame.tsx";
import { formatBalance } from "../shared/number-format.ts";
import { useRewardHistory } from "./earning-queries.ts";
import type { RewardHistoryEntry } from "./earning-records.ts";
import { allFilter, historyFilters, shownHistories, type HistoryFilter } from "./history-filter.ts";
import { MenuFilter } from "./MenuFilter.tsx";
import "./nodes.css";

// The chart library is most of the page's script and only this dialog draws with it: it is read the first time the
// dialog opens, not at every start.
const StackedBarChart = lazy(async () => ({ default: (await import("./StackedBarChart.tsx")).StackedBarChart }));

export interface RewardHistoryModalProps {
  isOpen: boolean;
  onClose(): void;
}

export function RewardHistoryModal({ isOpen, onClose }: RewardHistoryModalProps) {
  const { t } = useTranslation();
  const { data, isFetching } = useRewardHistory(isOpen);
  const filters = historyFilters(allFilter(t("train.label.all")), data);
  const [selectedKey, setSelectedKey] = useState<string>(filters[0]!.key);
  const selected = filters.find((filter) => filter.key === selectedKey) ?? filters[0];
  const rows = shownHistories(data, selected);

  if (!isOpen) return null;
  const empty = <p className="reward-history__empty">{t("train.label.history_empty")}</p>;
  return (
    <DialogFrame
      className="reward-history"
      backdropClassName="reward-history__backdrop"
      title={t("train.label.reward_history")}
      onClose={onClose}
    >
      <div className="reward-history__summary">
        <img className="reward-history__coin" src={keluIcon} alt="" />
        <div className="reward-history__total">
          <span>{t("train.label.total_balance")}</span>
          <strong data-testid="history-total">{formatBalance(data?.totalAmount ?? 0, 2)} KELU</strong>
        </div>
        <MenuFilter
          filters={filters}
          selectedFilter={selected}
          setSelectedFilter={(filter: HistoryFilter) => setSelectedKey(filter.key)}
        />
      </div>
      <div className="reward-history__chart">
        {isFetching ? (
          <div className="reward-history__overlay">
            <Loading size={24} />
          </div>
        ) : rows.length === 0 ? (
          <div className="reward-history__overlay reward-history__overlay--clear">{empty}</div>
        ) : null}
        <Suspense fallback={<div className="stacked-chart" />}>
          <StackedBarChart data={data} filter={selected} />
        </Suspense>
      </div>
      <h3 className="reward-history__detail">{t("train.label.history_detail")}</h3>
      <table className="reward-history__table">
        <thead>
          <tr>
            <th>{t("train.label.time")}</th>
            <th>{t("train.label.job")}</th>
            <th>{t("train.label.type")}</th>
            <th>{t("train.label.completed_duration")}</th>
            <th>{t("train.label.reward")}</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((entry) => (
            <HistoryRow key={entry.id} entry={entry} />
          ))}
        </tbody>
      </table>
      {rows.length === 0 ? empty : null}
    </DialogFrame>
  );
}

function HistoryRow({ entry }: { entry: RewardHistoryEntry }) {
  const { t, i18n } = useTranslation();
  const created = new Date(entry.createdAt);
  const time = created.toLocaleTimeString(i18n.language, {
    hour: "2-digit",
    minute: "2-digit",
    second: "2-digit",
    hour12: false,
  });
  return (
    <tr>
      <td>{`${time} ${created.toLocaleDateString(i18n.language)}`}</td>
      <td>{entry.modelType}</td>
      <td>
        <span className="reward-history__pill">{entry.type}</span>
      </td>
      <td>
        {entry.trainTime} {t("train.label.seconds")}
      </td>
      <td>
        <span className="reward-history__reward">
          <img className="coin" src={keluIcon} alt="" />+{formatBalance(entry.amount, 5)}
        </span>
      </td>
    </tr>
  );
}
