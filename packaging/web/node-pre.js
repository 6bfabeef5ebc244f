// Runs before the game's own script. Under node (the bots' runs) the game sees the machine's
// folders at their own paths, as the desktop build does (scenario files, data folders); where its
// own file system has a folder of that name (/tmp, /home, /usr with the packed font), what is
// its own stays and the rest of the machine's is mounted beside it. The wasm and the packed assets are read from beside this script, and never
// through node's fetch, which cannot read a file path.
var fetch;
if (typeof process == "object" && typeof process.versions == "object" && process.versions.node) {
  var Module = typeof Module != "undefined" ? Module : {};
  Module["locateFile"] = function(path) { return require("path").join(__dirname, path); };
  // Runs after the packed files are in place (preRun runs its list from the end).
  Module["preRun"] = (Module["preRun"] || []).concat([function() {
    if (typeof NODEFS == "undefined") return;  // a program without a file system
    var fs = require("fs");
    function hostFolder(path) {
      try {
        return fs.statSync(path).isDirectory();
      } catch (e) {
        return false;
      }
    }
    // A host folder the game's file system lacks is mounted whole. Where it has one of the
    // name (/tmp, /home, /usr), an empty one is mounted over and a full one is walked, so a
    // clone or data folder under /tmp is reached as on the desktop.
    function mountUnder(parent, depth) {
      fs.readdirSync(parent || "/").forEach(function(name) {
        var path = parent + "/" + name;
        if (!hostFolder(path)) return;
        if (!FS.analyzePath(path).exists) {
          FS.mkdir(path);
          FS.mount(NODEFS, { root: path }, path);
          return;
        }
        var own = ["tmp", "home", "usr"].indexOf(path.split("/")[1]) >= 0;
        if (!own || depth > 3 || !FS.isDir(FS.stat(path).mode)) return;
        if (FS.readdir(path).length <= 2) {
          FS.mount(NODEFS, { root: path }, path);
        } else {
          mountUnder(path, depth + 1);
        }
      });
    }
    mountUnder("", 0);
    try {
      FS.chdir(process.cwd());
    } catch (e) {
      // A working folder under one of the game's own folders: relative paths start at its root.
    }
  }]);
}
