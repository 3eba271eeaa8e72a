(function () {
  'use strict';
  function greet(name) {
    return `Hello, ${name}!`;
  }
  console.log(greet("world"));
})();
//# sourceMappingURL=bundle.js.map
