/*
 * Asks whether and under what name to keep a table, then moves its file there and has the
 * identifier written. Every question comes before the move, so input that ends early leaves the
 * table in place. Declining or giving an empty name returns Ok, just as a completed save does.
 */
#include "core/save_dialogue.h"

#include <string_view>

#include "core/answer.h"
#include "core/destination_name.h"
#include "core/identifier.h"

namespace tabview {

namespace {

Status InputEnded() {
  return Status(StatusCode::kNoInput,
                "the input ended while a question waited; nothing was saved");
}

// Asks `question` until the answer is one value.
Status Ask(DialogueConsole& console, std::string_view question, std::string* answer) {
  for (;;) {
    console.Write(question);
    std::string line;
    if (!console.ReadLine(&line).ok()) {
      // The question's line is ended, so that the error line that follows
      // on the same terminal stands on a line of its own.
      console.EndLine();
      return InputEnded();
    }
    Answer parsed = ParseAnswer(line);
    if (!parsed.redo) {
      *answer = std::move(parsed.text);
      return Status::Ok();
    }
    console.Write("Redo from start");
    console.EndLine();
  }
}

bool IsYes(const std::string& answer) { return answer == "y" || answer == "Y"; }

}  // namespace

Status SaveDialogue(DialogueConsole& console, SaveFiles& files, const std::string& table_path) {
  console.ClearScreen();
  // Keys pressed before the question appears must not answer it.
  console.DiscardWaitingKeys();

  std::string answer;
  Status s = Ask(console, "Save results to file (Y/N)?", &answer);
  if (!s.ok()) return s;
  if (!IsYes(answer)) return Status::Ok();

  std::string destination;
  for (;;) {
    s = Ask(console, "Filename ( .TAB used as ext.) ?", &answer);
    if (!s.ok()) return s;
    if (answer.empty()) return Status::Ok();
    destination = DestinationName(answer);
    // A taken name leads back to the filename question, not to the start.
    if (!files.OrdinaryFileExists(destination)) break;
    console.Write("file already exists");
    console.EndLine();
  }

  console.Write("Enter an identifier, up to 80 characters.");
  console.EndLine();
  std::string line;
  // Read without Ask, so no identifier can cause a redo.
  if (!console.ReadLine(&line).ok()) return InputEnded();
  const std::string identifier = Identifier(line);

  s = files.Move(table_path, destination);
  if (!s.ok()) return s;
  s = files.WriteIdentifier(destination, identifier);
  if (!s.ok()) {
    // The move is not undone, so the message tells where the table is now.
    return Status(s.code(), s.message() + " (the table is now named " + destination + ")");
  }
  return Status::Ok();
}

}  // namespace tabview
