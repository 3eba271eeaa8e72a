export function greet(name) {
  return `Hello, ${name}!`;
}
console.log(greet("world"));
//# sourceMappingURL=greet.js.map
