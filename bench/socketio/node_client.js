// The reference figure: serial event round trips of the npm socket.io-client against the
// echo server. Usage: node node_client.js <port> <warmup-ms> <measure-ms>
// Prints "roundtrips <count> <elapsed-ms>" and exits.
const { io } = require("socket.io-client");

const [port, warmupMs, measureMs] = process.argv.slice(2).map(Number);
if (!port || !(measureMs > 0)) {
  process.stderr.write("usage: node node_client.js <port> <warmup-ms> <measure-ms>\n");
  process.exit(2);
}

const socket = io(`http://127.0.0.1:${port}`, { transports: ["websocket"], reconnection: false });
const payload = { seq: 0, text: "ping" };

socket.on("connect_error", (err) => {
  process.stderr.write(`node_client: connect_error ${err.message}\n`);
  process.exit(1);
});

socket.on("connect", () => {
  const warmupEnd = performance.now() + warmupMs;
  let measuring = false;
  let start = 0;
  let count = 0;
  socket.on("bench:pong", () => {
    const now = performance.now();
    if (!measuring) {
      if (now >= warmupEnd) {
        measuring = true;
        start = now;
        count = 0;
      }
    } else {
      count++;
      if (now - start >= measureMs) {
        process.stdout.write(`roundtrips ${count} ${(now - start).toFixed(3)}\n`);
        socket.close();
        process.exit(0);
      }
    }
    payload.seq++;
    socket.emit("bench:ping", payload);
  });
  socket.emit("bench:ping", payload);
});
