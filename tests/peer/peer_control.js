"use strict";
// What every scripted peer shares: reports go out as JSON lines on stdout, commands come in as
// JSON lines on stdin (a command with a "seq" is acknowledged once it has run), and closing stdin
// stops the server. The first report names the port the server listens on (127.0.0.1 only).
const readline = require("readline");

function report(o) {
  process.stdout.write(JSON.stringify(o) + "\n");
}

// A test that is killed or crashes may leave its end of stdin open in a child of its own (a crash
// handler's debugger, say), so stdin alone does not tell that the test is gone: its parent does.
function exitWithParent() {
  const parent = process.ppid;
  setInterval(() => {
    if (process.ppid !== parent) process.exit(1);
  }, 250).unref();
}

function serveCommands({ commands, io, httpServer, tcpSockets, port }) {
  exitWithParent();
  const rl = readline.createInterface({ input: process.stdin });
  rl.on("line", (line) => {
    if (!line.trim()) return;
    let cmd;
    try {
      cmd = JSON.parse(line);
    } catch (e) {
      process.stderr.write("bad command line: " + line + "\n");
      return;
    }
    const fn = commands[cmd.cmd];
    if (!fn) {
      process.stderr.write("unknown command: " + cmd.cmd + "\n");
    } else {
      try {
        fn(cmd);
      } catch (e) {
        process.stderr.write("command " + cmd.cmd + " failed: " + e.stack + "\n");
      }
    }
    if (cmd.seq !== undefined) report({ event: "ack", seq: cmd.seq });
  });
  rl.on("close", () => {
    io.close();
    for (const s of tcpSockets) s.destroy();
    process.exit(0);
  });

  httpServer.listen(port || 0, "127.0.0.1", () => {
    report({ event: "listening", port: httpServer.address().port });
  });
}

module.exports = { report, serveCommands };
