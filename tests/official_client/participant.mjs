// A second participant on the media server's own client SDK, driven by a test over stdin and
// stdout, one JSON object a line. It joins ROOM_URL with ROOM_TOKEN and reports what the SDK sees;
// commands:
//   {"cmd": "tone"}                          the published microphone goes from silence to a 440 Hz tone
//   {"cmd": "burst", "ms"}                   the tone for that long, then silence again
//   {"cmd": "data", "count", "topic", "reliable"}  that many packets "<topic>:<n>" to everyone
//   {"cmd": "attributes", "attributes": {...}}
//   {"cmd": "leave"}
// Events: joined, participant, published, unpublished, subscribed, heard and quiet (a remote
// track's audio turned loud, or has been quiet for 200 ms), data, attributes, speakers (who the
// server says speaks), reconnecting, reconnected, disconnected, toneStarted, burstStarted (as the
// burst's first frame goes to the SDK's source), error.
import {
  AudioFrame,
  AudioSource,
  AudioStream,
  LocalAudioTrack,
  Room,
  RoomEvent,
  TrackKind,
  TrackPublishOptions,
  TrackSource,
  dispose,
} from "@livekit/rtc-node";
import { createInterface } from "node:readline";

const kRate = 48000;
const kFrame = 480; // 10 ms
const kToneHz = 440;
// Far above the encoder's comfort noise and far below a tone at half scale.
const kLoudRms = 1000;

const say = (event, fields = {}) => process.stdout.write(JSON.stringify({ event, at: Date.now(), ...fields }) + "\n");
const sourceName = (source) => TrackSource[source] ?? String(source);

const room = new Room();
let toneFrom = null; // the sample count at which the tone starts
let toneUntil = Infinity; // and the one at which it ends
let burstPending = false;
let samplesSent = 0;

room
  .on(RoomEvent.ParticipantConnected, (p) => say("participant", { identity: p.identity, name: p.name }))
  .on(RoomEvent.TrackPublished, (publication, p) =>
    say("published", { identity: p.identity, sid: publication.sid, source: sourceName(publication.source) }),
  )
  .on(RoomEvent.TrackUnpublished, (publication, p) =>
    say("unpublished", { identity: p.identity, sid: publication.sid, source: sourceName(publication.source) }),
  )
  .on(RoomEvent.TrackSubscribed, (track, publication, p) => {
    say("subscribed", { identity: p.identity, sid: publication.sid, kind: track.kind });
    if (track.kind === TrackKind.KIND_AUDIO) listen(track, p.identity, publication.sid);
  })
  .on(RoomEvent.DataReceived, (payload, p, kind, topic) =>
    say("data", { identity: p?.identity ?? "", topic: topic ?? "", kind, text: Buffer.from(payload).toString() }),
  )
  .on(RoomEvent.ParticipantAttributesChanged, (changed, p) =>
    say("attributes", { identity: p.identity, changed, attributes: p.attributes }),
  )
  .on(RoomEvent.ActiveSpeakersChanged, (speakers) => say("speakers", { identities: speakers.map((p) => p.identity) }))
  .on(RoomEvent.Reconnecting, () => say("reconnecting"))
  .on(RoomEvent.Reconnected, () => say("reconnected"))
  .on(RoomEvent.Disconnected, (reason) => say("disconnected", { reason }));

// Tells each change between quiet (200 ms without a loud frame) and loud.
async function listen(track, identity, sid) {
  let loud = null;
  let quietFrames = 0;
  for await (const frame of new AudioStream(track, kRate, 1)) {
    let sum = 0;
    for (const sample of frame.data) sum += sample * sample;
    const isLoud = Math.sqrt(sum / frame.data.length) > kLoudRms;
    quietFrames = isLoud ? 0 : quietFrames + frame.samplesPerChannel;
    if (isLoud && loud !== true) say("heard", { identity, sid });
    else if (quietFrames >= kRate / 5 && loud !== false) say("quiet", { identity, sid });
    if (isLoud) loud = true;
    else if (quietFrames >= kRate / 5) loud = false;
  }
}

// Silence until the tone is asked for, then the tone, in 10 ms frames at the pace of real time.
async function speak(source) {
  const started = performance.now();
  for (;;) {
    const data = new Int16Array(kFrame);
    for (let i = 0; i < kFrame; ++i, ++samplesSent)
      if (toneFrom !== null && samplesSent >= toneFrom && samplesSent < toneUntil)
        data[i] = Math.round(16000 * Math.sin((2 * Math.PI * kToneHz * samplesSent) / kRate));
    if (burstPending) {
      burstPending = false;
      say("burstStarted");
    }
    await source.captureFrame(new AudioFrame(data, kRate, 1, kFrame));
    const ahead = started + (samplesSent / kRate) * 1000 - performance.now();
    if (ahead > 0) await new Promise((resolve) => setTimeout(resolve, ahead));
  }
}

async function run(command) {
  switch (command.cmd) {
    case "tone":
      toneFrom = samplesSent;
      toneUntil = Infinity;
      say("toneStarted");
      break;
    case "burst":
      toneFrom = samplesSent;
      toneUntil = samplesSent + Math.round((command.ms * kRate) / 1000);
      burstPending = true;
      break;
    case "data":
      for (let n = 0; n < command.count; ++n)
        await room.localParticipant.publishData(Buffer.from(`${command.topic}:${n}`), {
          reliable: command.reliable,
          topic: command.topic,
        });
      say("dataSent", { topic: command.topic, count: command.count });
      break;
    case "attributes":
      await room.localParticipant.setAttributes(command.attributes);
      say("attributesSent");
      break;
    case "leave":
      await room.disconnect();
      await dispose();
      say("left");
      process.exit(0);
  }
}

try {
  const joining = performance.now();
  await room.connect(process.env.ROOM_URL, process.env.ROOM_TOKEN, { autoSubscribe: true, dynacast: false });
  say("joined", {
    ms: Math.round(performance.now() - joining),
    identity: room.localParticipant.identity,
    others: [...room.remoteParticipants.values()].map((p) => p.identity),
  });
  const source = new AudioSource(kRate, 1);
  const track = LocalAudioTrack.createAudioTrack("sdk-microphone", source);
  const options = new TrackPublishOptions();
  options.source = TrackSource.SOURCE_MICROPHONE;
  const publication = await room.localParticipant.publishTrack(track, options);
  say("publishedOwn", { sid: publication.sid });
  speak(source).catch((error) => say("error", { message: String(error) }));
} catch (error) {
  say("error", { message: String(error?.message ?? error) });
  process.exit(1);
}

for await (const line of createInterface({ input: process.stdin })) {
  if (!line.trim()) continue;
  await run(JSON.parse(line)).catch((error) => say("error", { message: String(error?.message ?? error) }));
}
await room.disconnect();
await dispose();
process.exit(0);
