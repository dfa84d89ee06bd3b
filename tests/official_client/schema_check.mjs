// Holds the client's signalling schema (a descriptor set made by protoc from room_signal.proto)
// to the media server's own definitions: every message, field number, name, type and label, and
// every enum value, must be the server's. Exits non-zero and names each difference.
import * as official from "@livekit/protocol";
import { FileDescriptorSet, ScalarType } from "@bufbuild/protobuf";
import { readFileSync } from "node:fs";

const kScalarOfDescriptorType = {
  1: ScalarType.DOUBLE, 2: ScalarType.FLOAT, 3: ScalarType.INT64, 4: ScalarType.UINT64, 5: ScalarType.INT32,
  6: ScalarType.FIXED64, 7: ScalarType.FIXED32, 8: ScalarType.BOOL, 9: ScalarType.STRING, 12: ScalarType.BYTES,
  13: ScalarType.UINT32, 15: ScalarType.SFIXED32, 16: ScalarType.SFIXED64, 17: ScalarType.SINT32, 18: ScalarType.SINT64,
};
const kMessage = 11;
const kEnum = 14;
const kRepeated = 3;

const differences = [];
const ourPackage = (name) => name.replace(/^\.[a-z.]*?\.(?=[A-Z])/, "");
const officialName = (typeName) => typeName.replace(/^livekit\./, "");

function checkEnum(ours, name) {
  const theirs = official[name];
  if (!theirs) return differences.push(`enum ${name} is not the server's`);
  for (const value of ours.value)
    if (theirs[value.number] !== value.name)
      differences.push(`enum ${name}: ${value.name} = ${value.number}, the server's ${value.number} is ${theirs[value.number]}`);
}

function checkMessage(ours, name) {
  const theirs = official[name];
  if (!theirs?.fields) return differences.push(`message ${name} is not the server's`);
  for (const field of ours.field) {
    const where = `${name}.${field.name} = ${field.number}`;
    const match = theirs.fields.find(field.number);
    if (!match) {
      differences.push(`${where}: the server has no field ${field.number}`);
      continue;
    }
    if (match.name !== field.name) differences.push(`${where}: the server's field ${field.number} is ${match.name}`);
    const entryName = field.typeName?.slice(field.typeName.lastIndexOf(".") + 1);
    if (ours.nestedType.some((nested) => nested.name === entryName && nested.options?.mapEntry)) {
      if (match.kind !== "map") differences.push(`${where}: a map, the server's is a ${match.kind}`);
      continue;
    }
    if (field.type === kMessage || field.type === kEnum) {
      const kind = field.type === kMessage ? "message" : "enum";
      const type = ourPackage(field.typeName);
      if (match.kind !== kind || officialName(match.T.typeName) !== type)
        differences.push(`${where}: ${kind} ${type}, the server's is ${match.kind} ${match.T?.typeName ?? ""}`);
    } else if (match.kind !== "scalar" || match.T !== kScalarOfDescriptorType[field.type]) {
      differences.push(`${where}: ${ScalarType[kScalarOfDescriptorType[field.type]]}, the server's is ${match.kind} ${ScalarType[match.T] ?? match.T?.typeName}`);
    }
    if ((field.label === kRepeated) !== Boolean(match.repeated))
      differences.push(`${where}: repeated ${field.label === kRepeated}, the server's ${Boolean(match.repeated)}`);
    // A proto3 optional field sits in a oneof of its own in the descriptor, which is no oneof to the server.
    const inOneof = field.oneofIndex !== undefined && !field.proto3Optional;
    if (inOneof !== Boolean(match.oneof))
      differences.push(`${where}: in a oneof ${inOneof}, the server's ${Boolean(match.oneof)}`);
  }
  for (const nested of ours.nestedType) if (!nested.options?.mapEntry) checkMessage(nested, `${name}_${nested.name}`);
  for (const nested of ours.enumType) checkEnum(nested, `${name}_${nested.name}`);
}

const set = FileDescriptorSet.fromBinary(readFileSync(process.argv[2]));
let checked = 0;
for (const file of set.file) {
  for (const message of file.messageType) checkMessage(message, message.name), ++checked;
  for (const enumeration of file.enumType) checkEnum(enumeration, enumeration.name), ++checked;
}
for (const difference of differences) console.log(difference);
console.log(`${checked} types checked against @livekit/protocol, ${differences.length} differences`);
process.exit(differences.length || !checked ? 1 : 0);
