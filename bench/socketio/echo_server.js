// Echo server for the round-trip benchmark: every "bench:ping" is answered at once with a
// "bench:pong" carrying the same arguments; "bench:room" answers with one "room:update" of
// the room map it was given, "bench:rooms" with that many. Listens on 127.0.0.1 only, on a
// port the system picks, and prints "port <n>" once listening. Ends when stdin closes.
const { Server } = require("socket.io");
const http = require("http");

const httpServer = http.createServer();
const io = new Server(httpServer, { transports: ["websocket", "polling"], maxHttpBufferSize: 16e6 });

io.on("connection", (socket) => {
  socket.on("bench:ping", (...args) => socket.emit("bench:pong", ...args));
  socket.on("bench:room", (room, count) => {
    const n = Number.isInteger(count) && count > 0 ? count : 1;
    for (let i = 0; i < n; i++) socket.emit("room:update", room);
  });
});

httpServer.listen(0, "127.0.0.1", () => {
  process.stdout.write(`port ${httpServer.address().port}\n`);
});

process.stdin.on("end", () => process.exit(0));
process.stdin.resume();
