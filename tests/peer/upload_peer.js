// Scripted web service for the picture upload and the public rooms list.
//
// Started as `node upload_peer.js '<config JSON>'`; listens on 127.0.0.1 (port 0) and
// prints {"event":"listening","port":N}. Commands come on stdin as JSON lines.
//
// POST /img/upload/profile is parsed by busboy (a real multipart/form-data parser) and
// reported as {"event":"upload", contentType, contentLength, transferEncoding, fields,
// files:[{field, filename, mimeType, size, sha1, head}], error?}, then answered.
// GET /rooms is reported as {"event":"rooms", headers} and answered.
//
// Commands:
//   answer {path, status, body, rawBody?, delayMs?, headDelayMs?}
//          how the next requests to `path` are answered: `body` as JSON text, or
//          `rawBody` as given; after `headDelayMs` nothing at all is sent (to test limits)
//          until that delay has passed; `delayMs` holds the body after the head.
"use strict";

const http = require("http");
const crypto = require("crypto");
const busboy = require("busboy");
const { report, serveCommands } = require("./peer_control");

const answers = new Map([
  ["/img/upload/profile", { status: 200, body: { url: "https://img.example/p.jpg" } }],
  ["/rooms", { status: 200, body: { rooms: [] } }],
]);

const tcpSockets = new Set();

function respond(res, path) {
  const a = answers.get(path) || { status: 404, body: {} };
  const text = a.rawBody !== undefined ? a.rawBody : JSON.stringify(a.body);
  const sendHead = () => {
    res.writeHead(a.status, { "Content-Type": "application/json" });
    if (a.delayMs) {
      res.flushHeaders();
      setTimeout(() => res.end(text), a.delayMs);
    } else {
      res.end(text);
    }
  };
  if (a.headDelayMs) setTimeout(sendHead, a.headDelayMs);
  else sendHead();
}

const httpServer = http.createServer((req, res) => {
  const path = req.url.split("?")[0];
  if (req.method === "GET" && path === "/rooms") {
    report({ event: "rooms", headers: req.headers });
    respond(res, path);
    return;
  }
  if (req.method === "POST" && path === "/img/upload/profile") {
    const out = {
      event: "upload",
      contentType: req.headers["content-type"] || "",
      contentLength: req.headers["content-length"] || null,
      transferEncoding: req.headers["transfer-encoding"] || null,
      fields: {},
      files: [],
    };
    let bb;
    try {
      bb = busboy({ headers: req.headers });
    } catch (e) {
      out.error = String(e.message);
      report(out);
      respond(res, path);
      return;
    }
    bb.on("field", (name, value) => {
      out.fields[name] = value;
    });
    bb.on("file", (field, stream, info) => {
      const hash = crypto.createHash("sha1");
      let size = 0;
      let head = Buffer.alloc(0);
      stream.on("data", (d) => {
        hash.update(d);
        size += d.length;
        if (head.length < 4) head = Buffer.concat([head, d]).subarray(0, 4);
      });
      stream.on("end", () => {
        out.files.push({
          field,
          filename: info.filename,
          mimeType: info.mimeType,
          size,
          sha1: hash.digest("hex"),
          head: head.toString("hex"),
        });
      });
    });
    bb.on("error", (e) => {
      out.error = String(e.message);
    });
    bb.on("close", () => {
      report(out);
      respond(res, path);
    });
    req.pipe(bb);
    return;
  }
  res.writeHead(404);
  res.end();
});
httpServer.on("connection", (s) => {
  tcpSockets.add(s);
  s.on("close", () => tcpSockets.delete(s));
});

serveCommands({
  commands: {
    answer(cmd) {
      answers.set(cmd.path, cmd);
    },
  },
  io: { close() {} },
  httpServer,
  tcpSockets,
  port: 0,
});
