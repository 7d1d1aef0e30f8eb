// The training dashboard: earnings and nodes, the job log over the training clip, the machine's
// figures, and the job panel below. While the page is out of sight its pictures stand still:
// the clip pauses and so does every animation.
import { useEffect, useRef, useState } from "react";
import { ComputerInfo } from "../computer/ComputerInfo.tsx";
import { CloudNodes } from "../nodes/CloudNodes.tsx";
import { RewardHistoryModal } from "../nodes/RewardHistoryModal.tsx";
import { FadingWrapper } from "../shared/FadingWrapper.tsx";
import { usePageShown } from "../shared/page-visibility.ts";
import { trainingVideo, trainPageBackground } from "../shared/page-images.ts";
import { JobLogs } from "./JobLogs.tsx";
import { JobPanel } from "./JobPanel.tsx";
import "../shared/shared.css";
import "./train.css";

export function TrainAIPage() {
  const [isRewardHistoryOpen, setIsRewardHistoryOpen] = useState(false);
  const shown = usePageShown();
  const video = useRef<HTMLVideoElement>(null);
  const wasHidden = useRef(false);
  useEffect(() => {
    const clip = video.current;
    if (clip === null) return;
    if (!shown) clip.pause();
    // It plays by itself when it first shows; after a pause it is started again.
    else if (wasHidden.current) void Promise.resolve(clip.play()).catch(() => {});
    wasHidden.current = !shown;
  }, [shown]);
  return (
    <FadingWrapper className={shown ? "train-page" : "train-page train-page--out-of-sight"}>
      <div className="train-page__top" style={{ backgroundImage: `url("${trainPageBackground}")` }}>
        <div className="train-page__column">
          <CloudNodes />
        </div>
        <div className="train-page__centre">
          <video ref={video} className="train-page__video" src={trainingVideo} autoPlay muted loop playsInline />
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
