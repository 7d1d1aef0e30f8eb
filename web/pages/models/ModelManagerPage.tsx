// The models page: the model list sorted into tabs, searched, shown as cards with one detail
// panel. It asks for a fresh model list when it mounts.
import { useEffect, useMemo, useState } from "react";
import { filterModels } from "../../work/models/model-list.ts";
import { useModelStore } from "../../work/models/model-store.ts";
import { useListModel } from "../../work/models/useListModel.ts";
import { FadingWrapper } from "../shared/FadingWrapper.tsx";
import { manageModelBackground } from "../shared/page-images.ts";
import { ListModel } from "./ListModel.tsx";
import { followTab, modelsOfTab, searchModels, visibleTabs, type ModelTab } from "./model-tabs.ts";
import { Navbar } from "./Navbar.tsx";
import "./models.css";

export function ModelManagerPage() {
  const { refetch } = useListModel();
  const allModels = useModelStore((state) => state.allModels);
  const filtered = useMemo(() => filterModels(allModels), [allModels]);
  const [activeTab, setActiveTab] = useState<ModelTab>("all");
  const [searchText, setSearchText] = useState("");
  const shownTab = followTab(activeTab, filtered);

  useEffect(() => {
    void refetch();
  }, [refetch]);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- the chosen tab follows the one shown once a change of the list has moved it
    if (shownTab !== activeTab) setActiveTab(shownTab);
  }, [shownTab, activeTab]);

  const shown = searchModels(modelsOfTab(filtered, shownTab), searchText);
  return (
    <FadingWrapper className="models-page">
      <div className="models-page__inner" style={{ backgroundImage: `url("${manageModelBackground}")` }}>
        <Navbar
          tabs={visibleTabs(filtered)}
          activeTab={shownTab}
          setActiveTab={setActiveTab}
          searchText={searchText}
          setSearchText={setSearchText}
        />
        <div className="models-page__list hidden-scrollbar">
          <ListModel data={shown} isInstalled={shownTab === "installed"} />
        </div>
      </div>
    </FadingWrapper>
  );
}
