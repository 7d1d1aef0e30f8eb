// jsdom draws no canvas: a canvas answers no drawing context, quietly, and the pictures drawn on
// one are simply not drawn (their clocks and state still run).
HTMLCanvasElement.prototype.getContext = () => null;
