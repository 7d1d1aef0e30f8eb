// The models page's tab strip with counts, and its search box.
import { useTranslation } from "react-i18next";
import { SearchIcon } from "../shared/icons.tsx";
import type { ModelTab, ModelTabView } from "./model-tabs.ts";

export interface NavbarProps {
  tabs: ModelTabView[];
  activeTab: ModelTab;
  setActiveTab(tab: ModelTab): void;
  searchText: string;
  setSearchText(text: string): void;
}

export function Navbar({ tabs, activeTab, setActiveTab, searchText, setSearchText }: NavbarProps) {
  const { t } = useTranslation();
  return (
    <nav className="models-navbar">
      <div className="models-navbar__tabs" role="tablist">
        {tabs.map((tab) => (
          <button
            key={tab.id}
            type="button"
            role="tab"
            data-tab={tab.id}
            aria-selected={tab.id === activeTab}
            className={tab.id === activeTab ? "models-tab models-tab--active" : "models-tab"}
            onClick={() => setActiveTab(tab.id)}
          >
            {t(tab.labelKey)}
            <span className="models-tab__count">{tab.count}</span>
          </button>
        ))}
      </div>
      <label className="models-navbar__search">
        <SearchIcon />
        <input
          type="search"
          value={searchText}
          placeholder={t("model.label.search_model")}
          onChange={(event) => setSearchText(event.target.value)}
        />
      </label>
    </nav>
  );
}
