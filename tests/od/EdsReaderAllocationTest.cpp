// An EDS reading in which each allocation fails in turn: one cut short
// before it emptied the dictionary changes nothing, one cut short after never
// leaves a dictionary marked usable. This binary's operator new fails the
// n-th allocation of the thread that asks for it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "od/EdsReader.h"

namespace {
thread_local long t_failIn = 0;  // allocations until the one that fails; 0: none fails
}  // namespace

void* operator new(size_t size)
{
    if (t_failIn > 0 && --t_failIn == 0)
        throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
// The replaced operator new takes its memory from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace {

class EdsFile {
public:
    explicit EdsFile(const std::string& text)
    {
        char name[] = "/tmp/tessaline-eds-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd >= 0) {
            [[maybe_unused]] auto written = ::write(fd, text.data(), text.size());
            ::close(fd);
            m_path = name;
        }
    }
    ~EdsFile()
    {
        if (!m_path.empty())
            std::remove(m_path.c_str());
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Every entry with its fields and bytes, in list order.
std::vector<std::string> Entries(Dictionary& dictionary)
{
    std::vector<std::string> entries;
    TCOObject* entry = nullptr;
    for (bool more = dictionary.First(entry); more; more = dictionary.Next(entry)) {
        std::string text = std::to_string(entry->Index) + "/" + std::to_string(entry->SubIndex) + " " +
                           std::to_string(entry->DataSize) + " " + std::to_string(entry->Attributes);
        for (const COData* data : {&entry->Value, &entry->LowLimit, &entry->HighLimit}) {
            text += " |";
            for (int i = 0; i < data->Size; ++i)
                text += " " + std::to_string(data->Data[i]);
        }
        entries.push_back(text);
    }
    return entries;
}

}  // namespace

TEST(EdsReaderAllocation, AReadingCutShortAnywhereIsNeverUsable)
{
    const EdsFile previous("[2000]\nDataType=0x0005\nDefaultValue=9\n");
    const EdsFile chosen("[DeviceInfo]\nVendorName=Maker\nProductName=Drive\n"
                         "[1000]\nDataType=0x0007\nAccessType=ro\nDefaultValue=0x00020192\n"
                         "[1008]\nDataType=0x0009\nDefaultValue=The drive of this test\n"
                         "[1018sub1]\nDataType=0x0007\nDefaultValue=0x1A2B\n"
                         "[2001]\nDataType=0x0006\nAccessType=rw\nDefaultValue=1500\nLowLimit=100\nHighLimit=3000\n");
    ASSERT_FALSE(previous.Path().empty());
    ASSERT_FALSE(chosen.Path().empty());

    int cutAfterEmptying = 0;
    for (long failing = 1;; ++failing) {
        SCOPED_TRACE("allocation " + std::to_string(failing));
        Dictionary dictionary;
        ASSERT_TRUE(ParseEdsFile(previous.Path(), dictionary).Ok);
        const std::vector<std::string> before = Entries(dictionary);

        EdsReadResult result;
        bool cut = false;
        t_failIn = failing;
        try {
            result = ParseEdsFile(chosen.Path(), dictionary);
        } catch (const std::bad_alloc&) {
            cut = true;
        }
        const bool failed = t_failIn == 0;
        t_failIn = 0;
        if (!failed) {
            ASSERT_TRUE(result.Ok);
            EXPECT_TRUE(dictionary.Usable);
            EXPECT_EQ(Entries(dictionary).size(), 4u);
            break;
        }
        if (dictionary.Usable) {
            EXPECT_EQ(Entries(dictionary), before) << "a reading cut short left another dictionary marked usable";
        } else {
            EXPECT_TRUE(cut);
            ++cutAfterEmptying;
        }
    }
    EXPECT_GT(cutAfterEmptying, 4);
}
