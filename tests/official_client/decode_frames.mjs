// Reads {"frames": [base64...]} (signalling requests a client sent) on stdin and writes one JSON
// line per frame: what the media server's own schema reads in it (every field, defaults included),
// and how many fields it does not know.
import { SignalRequest } from "@livekit/protocol";

function unknownFields(message) {
  let count = message.getType().runtime.bin.listUnknownFields(message).length;
  for (const field of message.getType().fields.list()) {
    const value = field.oneof ? message[field.oneof.localName] : message[field.localName];
    const inner = field.oneof ? (value?.case === field.localName ? value.value : undefined) : value;
    if (field.kind !== "message" || inner === undefined) continue;
    for (const item of field.repeated ? inner : [inner]) if (item?.getType) count += unknownFields(item);
  }
  return count;
}

let input = "";
for await (const chunk of process.stdin) input += chunk;
for (const frame of JSON.parse(input).frames) {
  const request = SignalRequest.fromBinary(Buffer.from(frame, "base64"));
  process.stdout.write(
    JSON.stringify({ message: request.message.case ?? null, request: request.toJson({ emitDefaultValues: true }), unknown: unknownFields(request) }) + "\n",
  );
}
