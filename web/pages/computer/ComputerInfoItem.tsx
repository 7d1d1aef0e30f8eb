// One line of the computer-information panel: "title:" at the left, the value and its extra at the right.
import "./computer.css";

export interface ComputerInfoItemProps {
  title: string;
  value: string;
  extraInfo?: string;
}

export function ComputerInfoItem({ title, value, extraInfo }: ComputerInfoItemProps) {
  return (
    <div className="computer-item">
      <span className="computer-item__title">{title}:</span>
      <span className="computer-item__value">
        {value}
        {extraInfo === undefined ? null : (
          <>
            {" "}
            <span className="computer-item__extra">{extraInfo}</span>
          </>
        )}
      </span>
    </div>
  );
}
