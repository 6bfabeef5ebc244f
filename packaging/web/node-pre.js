// Runs before the game's own script. Under node (the bots' runs) the game sees the machine's
// folders at their own paths, as the desktop build does (scenario files, data folders), except
// where its own file system has a folder of that name (/tmp, /home, /usr with the packed font):
// those stay its own. The wasm and the packed assets are read from beside this script, and never
// through node's fetch, which cannot read a file path.
var fetch;
if (typeof process == "object" && typeof process.versions == "object" && process.versions.node) {
  var Module = typeof Module != "undefined" ? Module : {};
  Module["locateFile"] = function(path) { return require("path").join(__dirname, path); };
  // Runs after the packed files are in place (preRun runs its list from the end).
  Module["preRun"] = (Module["preRun"] || []).concat([function() {
    if (typeof NODEFS == "undefined") return;  // a program without a file system
    var fs = require("fs");
    fs.readdirSync("/").forEach(function(name) {
      var path = "/" + name;
      if (FS.analyzePath(path).exists) return;
      try {
        if (!fs.statSync(path).isDirectory()) return;
      } catch (e) {
        return;
      }
      FS.mkdir(path);
      FS.mount(NODEFS, { root: path }, path);
    });
    try {
      FS.chdir(process.cwd());
    } catch (e) {
      // A working folder under one of the game's own folders: relative paths start at its root.
    }
  }]);
}
