console.log("page program");
export const answer = 42;
