#include "tests/support/scripted_device.h"

namespace velstro::test {

ScriptedDevice::ScriptedDevice(ScriptedLine& line) {
    line.onWrite = [this](ScriptedLine& l, const std::uint8_t* data, std::size_t count) {
        OnWrite(l, data, count);
    };
    afterFrame = [](int, bool last, ScriptedLine& l) {
        if (last) {
            l.PushText("OK:00");
        } else {
            l.Push({'N'});
        }
    };
}

void ScriptedDevice::OnWrite(ScriptedLine& line, const std::uint8_t* data, std::size_t count) {
    if (step_ == Step::kFrames) {
        frames.emplace_back(data, data + count);
        bool last = count > 5 && data[5] == 0x01;
        afterFrame(static_cast<int>(frames.size()), last, line);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t b = data[i];
        switch (step_) {
            case Step::kSync:
                if (b == 0x00) {
                    line.Push({0x00});
                    step_ = Step::kWait55;
                }
                break;
            case Step::kWait55:
                if (b == 0x55) {
                    line.Push({0xAA});
                    step_ = Step::kLengthHigh;
                }
                break;
            case Step::kLengthHigh:
                line.Push({b});
                loaderLength_ = std::size_t{b} << 8;
                step_ = Step::kLengthLow;
                break;
            case Step::kLengthLow:
                line.Push({b});
                loaderLength_ |= b;
                step_ = Step::kLoader;
                break;
            case Step::kLoader:
                line.Push({b});
                loader.push_back(b);
                if (loader.size() == loaderLength_) {
                    line.Push({0xAA});
                    line.PushText(eraseReport.c_str());
                    line.Push({'R'});
                    step_ = Step::kFrames;
                }
                break;
            case Step::kFrames:
                break;
        }
    }
}

}  // namespace velstro::test
