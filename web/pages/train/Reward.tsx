// "+" and an amount in balance form beside the coin picture.
import { keluIcon } from "../../core/views/images.ts";
import { formatBalance } from "../shared/number-format.ts";

export function Reward({ amount, decimals = 2 }: { amount: number; decimals?: number }) {
  return (
    <span className="reward">
      <img className="coin" src={keluIcon} alt="" />
      <span>+{formatBalance(amount, decimals)}</span>
    </span>
  );
}
