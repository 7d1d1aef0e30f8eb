// The dashboard's left column: the balance card and the member's active cloud nodes.
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { Loading } from "../../core/views/Loading.tsx";
import { LoopingClip } from "../shared/LoopingClip.tsx";
import { cloudNodeImage, cloudTrainingBackground, getMoreNodeVideo } from "../shared/page-images.ts";
import { BalanceCard } from "./BalanceCard.tsx";
import { CloudNode } from "./CloudNode.tsx";
import { useCloudNodes } from "./earning-queries.ts";
import { JoinNowButton } from "./JoinNowButton.tsx";
import { activeNodes } from "./node-rules.ts";
import { openNodeShop } from "./node-shop.ts";
import "./nodes.css";

export function CloudNodes() {
  const { t } = useTranslation();
  const { data, isPending, dataUpdatedAt } = useCloudNodes();
  // Computed when an answer arrives: a node that expires while shown stays until the next one.
  const nodes = useMemo(() => activeNodes(data?.item, new Date(dataUpdatedAt)), [data, dataUpdatedAt]);
  return (
    <div className="cloud-nodes">
      <BalanceCard />
      <section
        className="cloud-nodes__panel"
        style={nodes.length === 0 ? { backgroundImage: `url("${cloudTrainingBackground}")` } : undefined}
      >
        <img className="cloud-nodes__banner" src={cloudNodeImage} alt="" />
        {isPending ? (
          <div className="cloud-nodes__centre">
            <Loading size={32} />
          </div>
        ) : nodes.length === 0 ? (
          <JoinNowButton />
        ) : (
          <>
            <div className="cloud-nodes__header">
              <span>
                {t("cloud_node.label.my_nodes")} ({nodes.length})
              </span>
              <LoopingClip className="cloud-nodes__video" src={getMoreNodeVideo} onClick={openNodeShop} />
            </div>
            <div className="cloud-nodes__list hidden-scrollbar">
              {nodes.map((node) => (
                <CloudNode key={node._id} node={node} />
              ))}
            </div>
          </>
        )}
      </section>
    </div>
  );
}
