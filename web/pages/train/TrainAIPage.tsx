// The training dashboard: earnings and nodes, the job log over the training clip, the machine's
// figures, and the job panel below. While the page is out of sight its pictures stand still:
// the clip pauses, and the frame clock that steps the moving pictures stops.
import { useState } from "react";
import { ComputerInfo } from "../computer/ComputerInfo.tsx";
import { CloudNodes } from "../nodes/CloudNodes.tsx";
import { RewardHistoryModal } from "../nodes/RewardHistoryModal.tsx";
import { FadingWrapper } from "../shared/FadingWrapper.tsx";
import { LoopingClip } from "../shared/LoopingClip.tsx";
import { trainingVideo, trainPageBackground } from "../shared/page-images.ts";
import { JobLogs } from "./JobLogs.tsx";
import { JobPanel } from "./JobPanel.tsx";
import "../shared/shared.css";
import "./train.css";

export function TrainAIPage() {
  const [isRewardHistoryOpen, setIsRewardHistoryOpen] = useState(false);
  return (
    <FadingWrapper className="train-page">
      <div className="train-page__top" style={{ backgroundImage: `url("${trainPageBackground}")` }}>
        <div className="train-page__column">
          <CloudNodes />
        </div>
        <div className="train-page__centre">
          <LoopingClip className="train-page__video" src={trainingVideo} />
          <div className="train-page__logs hidden-scrollbar">
            <JobLogs />
          </div>
        </div>
        <div className="train-page__column">
          <ComputerInfo />
        </div>
      </div>
      <div className="train-page__bottom">
        <JobPanel onShowRewardHistoryModal={() => setIsRewardHistoryOpen(true)} />
      </div>
      <RewardHistoryModal isOpen={isRewardHistoryOpen} onClose={() => setIsRewardHistoryOpen(false)} />
    </FadingWrapper>
  );
}
