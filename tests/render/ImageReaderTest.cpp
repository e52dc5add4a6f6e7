// The stream image readers read from: a picture named with another case than the disk's is
// found, one that is nowhere is a stream that did not open.
#include "render/ImageReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST(ImageReaderTest, APictureIsFoundWhateverTheCaseOfItsNameAndAMissingOneDoesNotOpen)
{
    std::filesystem::create_directories("TQ_Textures/FX");
    std::ofstream("TQ_Textures/FX/Flash.dds", std::ios::binary) << "DDS bytes";

    for (const char* szName : {"TQ_Textures/FX/Flash.dds", "tq_textures/FX/Flash.dds", "TQ_TEXTURES/fx/flash.DDS"})
    {
        const Render_CImageStream oStream = Render_CImageStream::m_fn_oOpen(szName);
        EXPECT_TRUE(oStream.m_fn_bIsOpen()) << szName;
        EXPECT_EQ(oStream.m_fn_uiGetLeft(), 9u) << szName;
    }
    EXPECT_FALSE(Render_CImageStream::m_fn_oOpen("tq_textures/FX/Dust.dds").m_fn_bIsOpen());
}
