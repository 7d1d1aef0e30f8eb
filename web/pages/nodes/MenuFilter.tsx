// The history's type filter: a button with the selected label that opens the list of filters.
import { useEffect, useRef, useState } from "react";
import { ChevronIcon, TickIcon } from "../shared/icons.tsx";
import type { HistoryFilter } from "./history-filter.ts";

export interface MenuFilterProps {
  filters: HistoryFilter[];
  selectedFilter: HistoryFilter | undefined;
  setSelectedFilter(filter: HistoryFilter): void;
}

export function MenuFilter({ filters, selectedFilter, setSelectedFilter }: MenuFilterProps) {
  const [isOpen, setIsOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!isOpen) return undefined;
    const closeOutside = (event: MouseEvent) => {
      if (!root.current?.contains(event.target as Node)) setIsOpen(false);
    };
    document.addEventListener("mousedown", closeOutside);
    return () => document.removeEventListener("mousedown", closeOutside);
  }, [isOpen]);
  return (
    <div className="menu-filter" ref={root}>
      <button
        type="button"
        className="menu-filter__button"
        aria-haspopup="listbox"
        aria-expanded={isOpen}
        onClick={() => setIsOpen(!isOpen)}
      >
        {selectedFilter?.label}
        <span className={isOpen ? "menu-filter__chevron menu-filter__chevron--open" : "menu-filter__chevron"}>
          <ChevronIcon />
        </span>
      </button>
      {isOpen ? (
        <ul className="menu-filter__menu" role="listbox">
          {filters.map((filter) => {
            const isSelected = filter.key === selectedFilter?.key;
            return (
              <li
                key={filter.key}
                role="option"
                aria-selected={isSelected}
                className={isSelected ? "menu-filter__option menu-filter__option--selected" : "menu-filter__option"}
                onClick={() => {
                  setSelectedFilter(filter);
                  setIsOpen(false);
                }}
              >
                {filter.label}
                {isSelected ? <TickIcon /> : null}
              </li>
            );
          })}
        </ul>
      ) : null}
    </div>
  );
}
