// A stand-in for the windowed program in the auto-run tests: it serves one request the way the program
// does (reads "autorun.txt" at $VELMORA_FAKE_REQUEST, writes its OUTPUT_FILEPATH, deletes the request)
// and then waits to be ended, for 30 s at most so that it never outlives a failed test for long.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

int main() {
  const char* request = std::getenv("VELMORA_FAKE_REQUEST");
  bool served = request == nullptr || *request == '\0';
  for (int i = 0; i < 600; ++i) {
    if (!served) {
      std::ifstream in(request, std::ios::binary);
      if (in) {
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        const std::string key = "[OUTPUT_FILEPATH]\t";
        const std::size_t at = s.find(key);
        if (at != std::string::npos) {
          const std::size_t end = s.find_first_of("\r\n", at);
          std::ofstream(s.substr(at + key.size(), end - at - key.size()), std::ios::binary) << "served";
        }
        std::remove(request);
        served = true;
      }
    }
    ::usleep(50000);
  }
  return 0;
}
