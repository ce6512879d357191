#pragma once
// What a script is made of: an item that runs, and a command that takes its parameters from
// the parser. Both the executor and the commands stand on this, so that neither needs the
// other's header.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace tw {

class TTwScriptHost;

// Results of Execute.
enum : int {
  srFailed = 0,
  srDone = 1,
  srDoneWait = 2,   // done; the script waits for the scan the item started
  srWaitAgain = 3,  // waiting; this item runs again when the script resumes
};

class TTwScrObject {
 public:
  virtual ~TTwScrObject() = default;
  virtual int Execute() = 0;

  std::unique_ptr<TTwScrObject> Next;
};

class TTwScrCommand : public TTwScrObject {
 public:
  // name: the class name after its first underscore.
  explicit TTwScrCommand(std::string name, TTwScriptHost* host) : name_(std::move(name)), host_(host) {}

  // The switch text and the position right after the command's name.
  virtual void SetVariant(std::string_view switchText, size_t afterName);
  virtual bool SetOption(std::string_view word);
  virtual bool SetSwitch(bool value);
  virtual bool SetString(std::string_view text);
  virtual std::string GetName() const { return name_; }

  bool Required = false;
  bool HasParam = false;

 protected:
  TTwScriptHost* Host() const { return host_; }

 private:
  std::string name_;
  TTwScriptHost* host_;
};

}  // namespace tw
