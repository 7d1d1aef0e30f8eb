// One node card: name, status, brand, expiry and the reward received so far.
import { useTranslation } from "react-i18next";
import { keluIcon } from "../../core/views/images.ts";
import { AnimationPing } from "../shared/AnimationPing.tsx";
import { formatNumberToShort } from "../shared/number-format.ts";
import type { CloudNodeRecord } from "./earning-records.ts";
import { brandLogo, nodeColour, rewardShare } from "./node-rules.ts";

export function CloudNode({ node }: { node: CloudNodeRecord }) {
  const { t, i18n } = useTranslation();
  const logo = brandLogo(node.cardBrand);
  const expiry = new Date(node.expiredAt).toLocaleDateString(i18n.language, {
    month: "short",
    day: "numeric",
    year: "numeric",
  });
  return (
    <article className="cloud-node">
      <div className="cloud-node__line">
        <span
          className="cloud-node__name"
          style={{
            color: nodeColour(node.textColor),
            backgroundColor: nodeColour(node.backgroundColor),
            backgroundImage: node.backgroundImage,
          }}
        >
          {node.name}
        </span>
        <AnimationPing />
        <span className="cloud-node__brand">
          {logo ? <img src={logo} alt={(node.cardBrand ?? "").toLowerCase()} height={16} /> : null}
        </span>
      </div>
      <div className="cloud-node__line cloud-node__line--dim">
        <span>#{node.id}</span>
        <span>
          {t("cloud_node.label.expiry_date")}: {expiry}
        </span>
      </div>
      <div className="cloud-node__bar">
        <div className="cloud-node__fill" style={{ width: `${rewardShare(node.received, node.totalReward)}%` }} />
      </div>
      <div className="cloud-node__line">
        <span className="cloud-node__dim">{t("cloud_node.label.reward_received")}</span>
        <span className="cloud-node__reward">
          <span className="cloud-node__received">{formatNumberToShort(node.received)}</span>/
          {formatNumberToShort(node.totalReward)}
          <img className="coin" src={keluIcon} alt="" />
        </span>
      </div>
    </article>
  );
}
