from PIL import Image
from workload import path_of, reference

# What a bitmap's draft of the default 512 KiB comes to for a 6000 x 4000 photograph.
DRAFT_SIZE = (512, 341)


@reference("bitmap: a draft from a camera file")
def draft():
    def work():
        image = Image.open(path_of("photo.jpg"))
        image.draft("RGB", DRAFT_SIZE)
        image.resize(DRAFT_SIZE, Image.Resampling.NEAREST)

    return work
